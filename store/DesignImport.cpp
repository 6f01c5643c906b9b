#include "store/DesignImport.h"
