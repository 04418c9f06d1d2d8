#include "ops/binarize_methods.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ops/commands.h"
#include "ops/grey.h"

namespace gradbin {

// A first cut: one global method at a fixed mid level, to be replaced by the
// real methods.
const std::vector<BinarizeMethodInfo>& binarizeMethods() {
  static const std::vector<BinarizeMethodInfo> methods = {
      {"otsu", "Оцу (глобальний поріг)", "global threshold that best separates two classes of grey", {}},
      {"sauvola",
       "Саувола (локальний поріг)",
       "local threshold from the window's mean and deviation",
       {{"window", "Вікно", "side of the window in pixels", 25, 3, 999, true},
        {"k", "k", "weight of the deviation", 0.2, 0.0, 1.0, false}}},
  };
  return methods;
}

BinarizeSettings defaultSettings(const BinarizeMethodInfo& method) {
  BinarizeSettings settings{&method, {}};
  for (const auto& parameter : method.parameters) settings.values.push_back(parameter.defaultValue);
  return settings;
}

BinarizeSettings parseBinarizeSettings(std::string_view text) {
  const std::string_view name = text.substr(0, text.find(':'));
  const auto& methods = binarizeMethods();
  const auto found =
      std::find_if(methods.begin(), methods.end(), [&](const auto& m) { return m.name == name; });
  if (found == methods.end())
    throw BadBinarizeSettings("unknown binarization method '" + std::string(name) + "'");
  return defaultSettings(*found);
}

void binarizeLevels(const std::uint8_t* grey, int width, int height, const BinarizeSettings&,
                    std::uint8_t* result) {
  const std::size_t count = std::size_t(width) * std::size_t(height);
  for (std::size_t i = 0; i < count; ++i) result[i] = grey[i] > 127 ? 255 : 0;
}

void BinarizeWith(WorkingImage& image, const BinarizeSettings& settings, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth;
  const int height = image.ImageHeight;
  std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PixelRec& p = image.PixelGrid[y][x];
      grey[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(greyLevel(p.R, p.G, p.B));
    }
  }
  std::vector<std::uint8_t> levels(grey.size());
  binarizeLevels(grey.data(), width, height, settings, levels.data());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = levels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      image.PixelGrid[y][x] = PixelRec{v, v, v};
    }
  }
  TransferGrid(image, GridDirection::Store);
  progress(100);
}

}  // namespace gradbin
