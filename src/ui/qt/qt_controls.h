#pragma once
// The controls interface over Qt dialogs built from the resource script's
// templates: controls by identifier, message boxes and the name input box.
// Dialog windows are QtDialog pointers; control windows are their widgets.
#include "platform/controls.h"

const ControlOps* QtControlOps();
