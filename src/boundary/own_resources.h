// The plug-in's own string table and dialog templates, generated from
// resources/strings/english.txt.
#pragma once

#include "platform/resource_table.h"

extern "C" const ResourceTable sepfmtOwnResources;
