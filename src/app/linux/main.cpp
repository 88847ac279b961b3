#include "app/linux/entry.h"

int main(int argc, char** argv) { return QuorvaneMain(argc, argv); }
