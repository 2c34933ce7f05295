#pragma once
// The device class that picks banner sizes and the in-house overlay's layout.

enum class ENUM_Device_Type { Tablet = 0, Phone = 1, other = 2 };
