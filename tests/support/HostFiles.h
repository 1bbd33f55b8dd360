// Host files and commands for tests: a scratch folder of the running test, whole files read
// and written, and shell commands with their exit code or their output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace support {

using Bytes = std::vector<uint8_t>;

// A scratch folder of its own for the running test (made empty on first use; removed when the
// test passes, kept for a look when it fails).
std::string testDir();
// A path in the running test's scratch folder.
std::string tempPath(const std::string& name);

// The whole file; empty when it cannot be read.
Bytes readHostFile(const std::string& path);
// Writes the file (a test failure when it cannot be made).
void writeHostFile(const std::string& path, const Bytes& bytes);
void writeHostFile(const std::string& path, const std::string& text);
// Copies a file over `to`, writing only the parts the file system holds (a card image is
// mostly holes): the copy reads the same and costs what the data does. False when it fails.
bool copySparse(const std::string& from, const std::string& to);

// Runs a host command; its exit code (-1 when it did not exit normally).
int shell(const std::string& command);
// Runs a host command; its standard output, and its exit code in *status.
std::string shellOutput(const std::string& command, int* status = nullptr);

}  // namespace support
