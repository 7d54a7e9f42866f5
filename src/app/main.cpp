#include "app/app.h"
#include "app/startup.h"

int main(int argc, char **argv)
{
    zirvo::App app(argc, argv);
    // Saved calculations: a launch while Zirvo runs hands its documents over and ends.
    if (app.startSingleInstance())
        return 0;
    return zirvo::startUp(app);
}
