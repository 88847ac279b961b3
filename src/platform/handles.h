#pragma once
// Window handles cross the platform layer as opaque values; only the Win32
// files turn them into HWND.
using WindowHandle = void*;
