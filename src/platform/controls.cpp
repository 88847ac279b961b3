// The control operations in use. Null until the dialog procedure or a test sets them.
#include "platform/controls.h"

const ControlOps* controlOps = nullptr;
