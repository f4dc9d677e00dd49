#include "../top/own.h"
#include "base.h"
