# The folders every target builds, in one list for the desktop, the console and the web page.
# QUERNFOLD_APP_DIRS: the application's subsystems, each a library of its folder
# (quernfold_<folder>), lowest first: a folder links only the ones before it. A new subsystem
# is one more name here.
set(QUERNFOLD_APP_DIRS ui browser eeprom settings app)
# What every device kit builds on: the card layer over a block device (platform/fat) and what
# the kits share (platform/kit: the screen buffer, the held counts, the file system).
set(QUERNFOLD_SHARED_PLATFORM_DIRS platform/fat platform/kit)
