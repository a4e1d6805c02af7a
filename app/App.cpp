#include "app/App.h"

namespace tiptoe {
int RunApp(int, char**) { return 0; }
}
