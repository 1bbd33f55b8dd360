// The About screen: title, version, author, web address and the library versions. A or B
// closes it.
#pragma once

class About {
 public:
  bool update();
  void draw();

  static constexpr const char* kAuthorLine = "Made by the Quernfold team, 2026";
  static constexpr const char* kWebAddress = "quernfold.example.org";
};
