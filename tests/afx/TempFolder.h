// A fresh folder for a test's files, removed with everything in it afterwards, and the whole-file
// reads and writes the tests check with.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <cstdlib>

class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds
        // the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "afx-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::filesystem::filesystem_error(
                "mkdtemp", std::error_code(errno, std::generic_category()));
        m_path = pattern;
    }
    ~TempFolder() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would name the same folder, and the first of the two destroyed would delete it under
    // the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] std::string file(const std::string& name) const {
        return (m_path / name).string();
    }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of this statement, so a reader opening the path next
    // sees the whole content.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
