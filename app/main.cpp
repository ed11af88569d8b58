// The client executable: the headless front end over the client.
#include <iostream>
#include <string>
#include <vector>

#include "app/FrontEnd.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return gorvane::app::RunClient(arguments, std::cin, std::cout, std::cerr);
}
