#include "recipeindex.h"
