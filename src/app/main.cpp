#include "app/app.h"
#include "app/startup.h"

int main(int argc, char **argv)
{
    zirvo::App app(argc, argv);
    return zirvo::startUp(app);
}
