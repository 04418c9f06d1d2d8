#include "ops/commands.h"
