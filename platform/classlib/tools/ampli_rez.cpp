// ampli-rez: compiles a resource description (platform/classlib/ResourceText.h
// says the text form) into a resource file, and optionally into a C++
// source holding that file's bytes for the program's built-in resources.
//
//   ampli-rez INPUT OUTPUT.rsrc [--cpp OUTPUT.cpp SYMBOL]
//
// The source defines `const uint8_t SYMBOL[]` and `const size_t SYMBOLSize`.
// Exit status 0 on success, 1 with a message "INPUT:line N: ..." otherwise.
#include "platform/classlib/ResourceText.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteSource(const std::string& path, const std::string& symbol, const std::string& input,
                 const std::string& bytes) {
  std::ostringstream s;
  s << "// Made by ampli-rez from " << input << ": edit that description, not this file.\n"
    << "#include <cstddef>\n#include <cstdint>\n\n"
    << "extern const uint8_t " << symbol << "[];\n"
    << "extern const size_t " << symbol << "Size;\n"
    << "const uint8_t " << symbol << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) s << "\n   ";
    s << ' ' << unsigned(static_cast<unsigned char>(bytes[i])) << ',';
  }
  s << "\n};\nconst size_t " << symbol << "Size = " << bytes.size() << ";\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << s.str();
  out.close();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!(args.size() == 2 || (args.size() == 5 && args[2] == "--cpp"))) {
    std::cerr << "usage: ampli-rez INPUT OUTPUT.rsrc [--cpp OUTPUT.cpp SYMBOL]\n";
    return 2;
  }
  const std::string& input = args[0];
  std::string text;
  if (!ReadFile(input, &text)) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::string folder = input.find('/') == std::string::npos ? "" : input.substr(0, input.rfind('/'));
  ResourceTextResult compiled = CompileResourceText(text, folder);
  if (!compiled.ok()) {
    std::cerr << input << ":" << compiled.error << "\n";
    return 1;
  }
  if (OSErr err = WriteResourceFile(compiled.resources, args[1]); err != noErr) {
    std::cerr << args[1] << ": cannot be written (error " << err << ")\n";
    return 1;
  }
  if (args.size() == 5) {
    std::string bytes;
    if (!ReadFile(args[1], &bytes) || !WriteSource(args[3], args[4], input, bytes)) {
      std::cerr << args[3] << ": cannot be written\n";
      std::remove(args[3].c_str());
      return 1;
    }
  }
  return 0;
}
