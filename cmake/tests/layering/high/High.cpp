#include "high/High.h"
#include "low/Low.h"
int highValue()
{
    return lowValue() + 1;
}
