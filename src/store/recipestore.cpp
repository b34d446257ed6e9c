#include "recipestore.h"
