#pragma once

#include <string>

namespace bench {

// The conversion pass as the user runs it: the control in this process (Qt's offscreen platform
// when there is no display), its converter box shown, 20 copies of `photo` (a 3000x2000 JPEG) in
// its list converted to "Max. 640x480" the way the upload sequence does it, against
// `gm convert -size 640x480 ... -scale 640x480` run on the same photos one after another.
// Alternates both `runs` times and prints the medians:
//   product_pass_seconds, gm_hint_seconds, product_pass_vs_gm_hint,
//   product_pass_cpu_seconds, gm_hint_cpu_seconds, product_pass_vs_gm_hint_cpu (user plus
//   system time, less at the mercy of a loaded machine),
//   product_add_decodes_per_photo and product_pass_decodes_per_photo (source decodes counted by
//   the image adapter while the photos are added and while the pass runs).
// Works in `folder`. Answers 0 on success, 1 when a step failed.
int RunProductPassBench(const std::string& photo, const std::string& folder, int runs);

}  // namespace bench
