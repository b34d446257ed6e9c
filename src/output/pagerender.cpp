#include "pagerender.h"
