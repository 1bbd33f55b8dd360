# The folders every target builds, in one list for the desktop, the console and the web page.
# QUERNFOLD_APP_DIRS: the application's subsystems, each a library of its folder
# (quernfold_<folder>), lowest first: a folder links only the ones before it. A new subsystem
# is one more name here.
set(QUERNFOLD_APP_DIRS ui browser eeprom settings app)
# What every device kit builds on: the card layer over a block device (platform/fat) and what
# the kits share (platform/kit: the screen buffer, the held counts, the file system).
set(QUERNFOLD_SHARED_PLATFORM_DIRS platform/fat platform/kit)

# The floors of the tree, lowest first: a source includes files of its own folder and of the
# floors below it, never of a floor above nor of a sibling (another folder on its own floor).
# A file belongs to the longest folder listed here that holds it (platform/host/fat is
# platform/host). The CTest test `layers.includes` (tools/layers/check.py) checks every
# include of the tree against this order. A folder's library is named after it: quernfold_ and
# the folder's path with "/" as "_", without a leading platform/ or tools/ (platform/host/fat:
# quernfold_host_fat, sim/core: quernfold_sim_core, tools/pop: quernfold_pop); the helpers of
# a test folder start with its name and say what they are (quernfold_fuzz_storemap).
set(QUERNFOLD_FLOORS
  platform                         # the interfaces the application is written against
  platform/fat                     # the card layer
  platform/kit                     # what both kits share, its file system over the card layer
  "platform/host platform/device"  # the simulated kit and the console's, siblings
  ui                               # the application's subsystems (QUERNFOLD_APP_DIRS):
  "browser eeprom settings"        #   these three use ui and not one another,
  app                              #   the application uses them all
  sim/core                         # the simulator's core, over the simulated kit and app
  "sim/window sim/web sim/board"   # the simulator's front ends, and the board runner
  sim/headless                     # the command line, which opens the window
  tools
  tests)
# FILE:FOLDER, a file that includes a folder above its own all the same, and why.
set(QUERNFOLD_FLOOR_EXCEPTIONS
  # The console's composition root: its main() starts the application's entry.
  platform/device/main.cpp:app)
