#include <vector>

#include "bottom/base.h"
#include "generated/table.h"
#include "pub/api.h"
#include "top/own.h"
