#pragma once
// MS-NRBF, the stream format of .NET's BinaryFormatter: the object graph, its reader and its
// writer. Include this one header to load or save such a file.

#include "engine/io/NrbfGraph.h"
#include "engine/io/NrbfReader.h"
#include "engine/io/NrbfWriter.h"
