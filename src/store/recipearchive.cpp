#include "recipearchive.h"
