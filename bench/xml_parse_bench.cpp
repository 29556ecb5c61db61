// The XML loader on documents built to stress the attribute handling: one
// element with 10,000 and 100,000 attributes (refused by the per-element
// limit), the same number of attributes spread over elements at the limit,
// and documents of one attribute per element at 1, 2 and 4 MB, to show the
// time growing with the size and no faster. Each is loaded from a file by
// CXMLDocument::LoadXML (read, decode, checks, DOM and item tree); as a
// reference, Qt's own DOM parser on the one-element document of 10,000
// attributes, whose time grows with the square of their number.
// Usage: xml_parse_bench [runs] (default 3; the median is printed).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDomDocument>

#include "controls/XMLDocument.h"
#include "controls/XmlParse.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Attributes(int count, int from = 0) {
  std::string xml;
  for (int i = from; i < from + count; ++i) xml += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return xml;
}

std::string OneElement(int attributes) { return "<r" + Attributes(attributes) + "/>"; }

std::string Spread(int attributes, int perElement) {
  std::string xml = "<r>";
  for (int done = 0; done < attributes; done += perElement) xml += "<e" + Attributes(perElement) + "/>";
  return xml + "</r>";
}

// At most bytes long.
std::string OnePerElement(std::size_t bytes) {
  std::string xml = "<r>";
  for (int i = 0; xml.size() + 32 < bytes; ++i) xml += "<e a=\"" + std::to_string(i) + "\"/>";
  return xml + "</r>";
}

template <typename Run>
double MedianMs(int runs, Run run, int& result) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    result = run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
  QCoreApplication app(argc, argv);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vantrel_xml_parse_bench_" + std::to_string(getpid()) + ".xml");

  struct Document {
    std::string name;
    std::string xml;
  };
  const std::vector<Document> documents = {
      {"one element, 10,000 attributes", OneElement(10000)},
      {"one element, 100,000 attributes", OneElement(100000)},
      {"10,000 attributes, 256 per element", Spread(10000, vantrel::xml::kMaxXmlAttributes)},
      {"100,000 attributes, 256 per element", Spread(100000, vantrel::xml::kMaxXmlAttributes)},
      {"1 MB, one attribute per element", OnePerElement(1 << 20)},
      {"2 MB, one attribute per element", OnePerElement(2 << 20)},
      {"4 MB (the size limit), one per element", OnePerElement(CXMLDocument::kDefaultMaxSize)},
  };

  CXMLDocument document;
  if (document.Initalize() != 1) {
    std::fprintf(stderr, "Initalize failed\n");
    return 1;
  }
  std::printf("%-40s %10s %8s %12s\n", "document", "bytes", "result", "LoadXML ms");
  for (const Document& d : documents) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << d.xml;
    int result = 0;
    const double ms = MedianMs(runs, [&] { return document.LoadXML(file.c_str()); }, result);
    std::printf("%-40s %10zu %8d %12.1f\n", d.name.c_str(), d.xml.size(), result, ms);
  }

  const QByteArray reference = QByteArray::fromStdString(OneElement(10000));
  int result = 0;
  const double ms = MedianMs(runs, [&] { return QDomDocument().setContent(reference) ? 1 : 0; }, result);
  std::printf("%-40s %10lld %8d %12.1f\n", "reference: Qt DOM, 10,000 on one", static_cast<long long>(reference.size()),
              result, ms);
  std::filesystem::remove(file);
  return 0;
}
