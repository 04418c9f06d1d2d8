#pragma once

// What a PDF we wrote says of its pages and their images, read back with
// qpdf, and the tools of poppler and qpdf run over a written file.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace gradbin::test {

struct PdfPageFacts {
  double width = 0;  // the MediaBox, in the page's unit
  double height = 0;
  double userUnit = 1;
  std::string filter;      // "/CCITTFaxDecode"
  std::string colorSpace;  // "/DeviceGray", or "/Indexed" for [/Indexed ...]
  int bitsPerComponent = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  std::string decodeParms;  // as qpdf writes the dictionary out
};

// The facts of every page; each page is expected to show one image, /Im0.
inline std::vector<PdfPageFacts> pdfPageFacts(const std::vector<std::uint8_t>& file) {
  QPDF pdf;
  pdf.processMemoryFile("written.pdf", reinterpret_cast<const char*>(file.data()), file.size());
  std::vector<PdfPageFacts> facts;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    PdfPageFacts f;
    QPDFObjectHandle box = page.getObjectHandle().getKey("/MediaBox");
    f.width = box.getArrayItem(2).getNumericValue() - box.getArrayItem(0).getNumericValue();
    f.height = box.getArrayItem(3).getNumericValue() - box.getArrayItem(1).getNumericValue();
    QPDFObjectHandle unit = page.getObjectHandle().getKey("/UserUnit");
    if (unit.isNumber()) f.userUnit = unit.getNumericValue();
    QPDFObjectHandle image = page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Im0");
    QPDFObjectHandle dict = image.getDict();
    f.filter = dict.getKey("/Filter").isName() ? dict.getKey("/Filter").getName() : "";
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    f.colorSpace = space.isName() ? space.getName() : space.getArrayItem(0).getName();
    f.bitsPerComponent = dict.getKey("/BitsPerComponent").getIntValueAsInt();
    f.imageWidth = dict.getKey("/Width").getIntValueAsInt();
    f.imageHeight = dict.getKey("/Height").getIntValueAsInt();
    f.decodeParms = dict.getKey("/DecodeParms").unparse();
    facts.push_back(f);
  }
  return facts;
}

// Whether the program can be run: the checks that use it are skipped
// without it (scripts/deps.sh installs it).
inline bool haveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether `qpdf --check` finds the file sound (0: no errors; 3: warnings).
inline bool qpdfChecks(const std::filesystem::path& file) {
  return std::system(("qpdf --check '" + file.string() + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace gradbin::test
