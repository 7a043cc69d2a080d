#include "loose/Loose.h"
int loose()
{
    return looseValue();
}
