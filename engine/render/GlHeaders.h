#pragma once
// The GL API for the backend's sources only: core-profile entry points exported by the system's
// libGL. Never include this from a public header.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
