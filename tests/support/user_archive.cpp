#include "support/user_archive.h"

#include <set>
#include <vector>

namespace tessaly::testing {
namespace {

class Layout {
 public:
  explicit Layout(const UserArchive& recipe) : recipe_(recipe) {}

  SffDescription Make() {
    for (int p = 0; p < recipe_.portraits; ++p) {
      const bool owner = recipe_.portrait_owns_palette && p == 1;
      portrait_ = Add(ImageSprite(
          9000, p, Image(8 + 2 * p, 6, static_cast<std::uint8_t>(owner ? 0 : 10 + p)), 0));
    }
    int effect = 0;
    bool after_effect = false;
    for (int k = 0; k < recipe_.shared; ++k) {
      AddRunSprite(k, after_effect);
      after_effect = false;
      if (recipe_.effect_every > 0 && (k + 1) % recipe_.effect_every == 0 &&
          effect < recipe_.effects && k + 1 < recipe_.shared) {
        AddEffect(effect);
        if (recipe_.links_to_effects && effects_.back() >= 0) {
          Add(LinkedSprite(10 * (k / 12), 50 + effect, effects_.back(), 1));
        }
        ++effect;
        after_effect = true;
      }
    }
    for (int j = 0; j < recipe_.repeated_numbers; ++j) {
      const int k = 1 + 3 * j;
      const int repeat = Add(ImageSprite(10 * (k / 12), k % 12, Image(5 + j, 3, 0), 1));
      if (j == 0) Add(LinkedSprite(7000, 0, repeat, 1));
    }
    while (effect < recipe_.effects) AddEffect(effect++);

    sff_.palette_mode = recipe_.palette_mode;
    sff_.subfile_header_field = recipe_.subfile_header_field;
    sff_.identification = recipe_.identification;
    sff_.version = recipe_.version;
    std::set<int> groups;
    for (const SffSprite& sprite : sff_.sprites) groups.insert(sprite.group);
    sff_.group_count = static_cast<std::uint32_t>(groups.size());
    return sff_;
  }

 private:
  // Sizes and pixels differ from sprite to sprite; palette variant 0 is the shared palette.
  PcxImage Image(int width, int height, std::uint8_t palette_variant) {
    if (recipe_.odd_widths && width % 2 == 0) ++width;
    return MixedImage(width, height, ++seed_, palette_variant);
  }

  int Add(SffSprite sprite) {
    sprite.axis_x = static_cast<int>(sff_.sprites.size() % 9) - 4;
    sprite.axis_y = 20 + static_cast<int>(sff_.sprites.size() % 5);
    sff_.sprites.push_back(std::move(sprite));
    return static_cast<int>(sff_.sprites.size()) - 1;
  }

  void AddRunSprite(int k, bool after_effect) {
    const int group = 10 * (k / 12);
    const int item = k % 12;
    if (recipe_.link_every >= 4 && k > 0 && k % recipe_.link_every == 0) {
      // The first link goes to the owner; later ones to a sprite three or more before, which
      // stores its data without a palette, as a link with flag 1 must point to.
      int target = k == recipe_.link_every ? 0 : k - 3;
      while (target > 0 && !run_[static_cast<std::size_t>(target)].plain) --target;
      const int subfile = run_[static_cast<std::size_t>(target)].subfile;
      if (subfile != 0) {
        run_.push_back({Add(LinkedSprite(group, item, subfile, 1)), false});
        return;
      }
    }
    if (k == 0 && recipe_.portrait_owns_palette) {
      run_.push_back({Add(LinkedSprite(group, item, portrait_, 1)), false});
      return;
    }
    const int width = 4 + 2 * (k % 5);
    const int height = 2 + k % 4;
    // The owner, and a sprite that takes the shared palette up again after an effect, store it.
    const bool whole = k == 0 || (after_effect && recipe_.reanchor_after_effect);
    run_.push_back({Add(ImageSprite(group, item, Image(width, height, 0), whole ? 0 : 1)), !whole});
  }

  void AddEffect(int e) {
    if (recipe_.link_every >= 4 && e % 4 == 2) {
      Add(LinkedSprite(6000 + e, 0, effects_[static_cast<std::size_t>(e - 2)], 0));
      effects_.push_back(-1);
      return;
    }
    const auto variant = static_cast<std::uint8_t>(100 + e);
    effects_.push_back(Add(ImageSprite(6000 + e, 0, Image(5 + e % 3, 7, variant), 0)));
  }

  struct RunSprite {
    int subfile;
    bool plain;  // stored without a palette, not linked
  };

  const UserArchive& recipe_;
  SffDescription sff_;
  std::vector<RunSprite> run_;
  std::vector<int> effects_;  // subfile of each effect; -1 for a linked one
  int portrait_ = -1;         // subfile of the last portrait
  unsigned seed_ = 0;
};

}  // namespace

SffDescription LayOutUserArchive(const UserArchive& archive) {
  return Layout(archive).Make();
}

}  // namespace tessaly::testing
