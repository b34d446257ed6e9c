#include "tabbar.h"
