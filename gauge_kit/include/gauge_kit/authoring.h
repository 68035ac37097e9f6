// Everything a gauge author writes a module with: the records with defaults
// (declarations.h), the mouse-rectangle builders (mouse_builders.h), needle
// scales from designed angles (needle_scale.h) and the module's exported
// records (module_tail.h). All of it runs while the module compiles: the
// module holds the same records as one written field by field.
#pragma once

#include "gauge_kit/declarations.h"
#include "gauge_kit/host_interface.h"
#include "gauge_kit/module_tail.h"
#include "gauge_kit/mouse_builders.h"
#include "gauge_kit/needle_scale.h"
