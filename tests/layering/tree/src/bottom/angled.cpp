#include <top/own.h>
#include <tools/tool.h>
