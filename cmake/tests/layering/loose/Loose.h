#pragma once
inline int looseValue()
{
    return 3;
}
