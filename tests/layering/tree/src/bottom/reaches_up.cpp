#include "bottom/base.h"
#include "top/own.h"
