#include "top/own.h"
