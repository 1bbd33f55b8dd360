// The help screen: what the buttons do. A or B closes it.
#pragma once

class Help {
 public:
  bool update();
  void draw();
};
