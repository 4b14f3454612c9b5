#include "../core/a.h"
#include "core/a.h"
