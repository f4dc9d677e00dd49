#include <tools/tool.h>
#include <top/own.h>
