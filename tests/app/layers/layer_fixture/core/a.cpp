#include "core/a.h"
#include "a.h"
#include "sub/b.h"
