#include "high/High.h"
int side()
{
    return highValue();
}
