#include "app/Startup.h"

int main(int argc, char** argv)
{
    return Velmo::runProgram(argc, argv);
}
