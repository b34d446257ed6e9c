#include "recipesettings.h"
