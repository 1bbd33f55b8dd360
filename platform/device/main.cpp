// The device's entry: straight into the application.
#include "app/Quernfold.h"

int main() { return quernfold_entry(); }
