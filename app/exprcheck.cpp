// The program's entry point; the command line is ignored.
#include "app/Entry.hpp"
#include "app/Main.hpp"

int main(int argc, char** argv) {
  return Main::runProcess(argc > 0 ? argv[0] : nullptr, Main::main);
}
