#include "high/High.h"
int stray()
{
    return highValue();
}
