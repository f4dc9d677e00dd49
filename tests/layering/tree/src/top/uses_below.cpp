#include "top/own.h"

#include <vector>

#include "bottom/base.h"
#include "generated/table.h"
#include "pub/api.h"
