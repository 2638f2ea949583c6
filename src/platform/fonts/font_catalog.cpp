#include "platform/fonts/font_catalog.h"

#include <fontconfig/fontconfig.h>
// After fontconfig.h, which it needs.
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/ascii.h"
#include "engine/core/worker_pool.h"
#include "engine/database/font_licence.h"
#include "platform/fonts/face_checks.h"
#include "platform/fonts/font_origin.h"
#include "platform/fonts/ft_support.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

namespace zor {

namespace {

bool StartsWithIgnoringCase(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && EqualsIgnoringAsciiCase(s.substr(0, p.size()), p);
}

// Whether a token is made only of plain style words ("Bold", "BoldItalic").
bool IsPlainToken(std::string_view token) {
  static constexpr std::string_view kPlain[] = {"regular", "roman",  "normal",  "plain",
                                                "upright", "italic", "oblique", "bold"};
  if (token.empty()) return true;
  for (std::string_view w : kPlain)
    if (StartsWithIgnoringCase(token, w) && IsPlainToken(token.substr(w.size()))) return true;
  return false;
}

struct FcFace {
  std::string file;
  int index = 0;
  std::string format;
  double weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// The format, weight and slant fontconfig gives a face; absent ones keep
// their defaults.
void ReadFaceStyle(FcPattern* p, FcFace& f) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format)
    f.format = reinterpret_cast<const char*>(format);
  double w = 0;
  int wi = 0;
  if (FcPatternGetDouble(p, FC_WEIGHT, 0, &w) == FcResultMatch) f.weight = w;
  else if (FcPatternGetInteger(p, FC_WEIGHT, 0, &wi) == FcResultMatch) f.weight = wi;
  FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
}

// fontconfig's pattern for a variable font as a whole (all its axes' ranges),
// beside the patterns of its instances.
bool IsWholeVariableFont(FcPattern* p) {
  FcBool variable = FcFalse;
  return FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable;
}

// Why a file gives no face at all.
std::string UnreadableFileReason(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return "there is no such file";
  if (std::filesystem::file_size(file, ec) == 0) return "the file is empty";
  return "FreeType cannot read it as a font";
}

std::vector<FcFace> ListFontconfigFaces() {
  std::lock_guard<std::shared_mutex> lock(FontconfigMutex());
  std::vector<FcFace> out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_SCALABLE, FC_OUTLINE,
                                          FC_WEIGHT, FC_SLANT, FC_VARIABLE, nullptr);
  // A configuration of our own, destroyed afterwards: the list does not
  // depend on (or disturb) what else in the process did with fontconfig's
  // default one, and nothing of the configuration outlives the call.
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcFontSet* set = (config && pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (set) {
    std::set<std::pair<std::string, int>> seen;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FcChar8* file = nullptr;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      FcBool scalable = FcFalse, outline = FcFalse;
      FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
      FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
      if (!scalable || !outline) continue;  // bitmap-only faces
      if (IsWholeVariableFont(p)) continue;
      int index = 0;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      FcFace f;
      f.file = reinterpret_cast<const char*>(file);
      f.index = index;
      if (!seen.insert({f.file, f.index}).second) continue;
      ReadFaceStyle(p, f);
      out.push_back(std::move(f));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  if (config) FcConfigDestroy(config);
  return out;
}

// One file's faces as fontconfig's own scanner reads them (see below).
// Queries of several files may run at once: each makes its own FreeType
// library and touches no configuration; the shared lock keeps them apart
// from the calls that do.
std::vector<FcFace> QueryFontFile(const std::string& file, std::vector<SkippedFontFile>* skipped) {
  std::vector<FcFace> found;
  std::shared_lock<std::shared_mutex> lock(FontconfigMutex());
  FcFontSet* set = FcFontSetCreate();
  if (!set) return found;
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.c_str()), static_cast<unsigned>(-1), nullptr, nullptr,
                     set);
  if (set->nfont == 0 && skipped) skipped->push_back({file, 0, UnreadableFileReason(file)});
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    if (IsWholeVariableFont(p)) continue;
    int index = 0;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    FcBool scalable = FcFalse, outline = FcFalse;
    FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
    FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
    if (scalable && outline) {
      FcFace f;
      f.file = file;
      f.index = index;
      ReadFaceStyle(p, f);
      found.push_back(std::move(f));
    } else if (skipped) {
      skipped->push_back({file, index, "it holds bitmaps only"});
    }
  }
  FcFontSetDestroy(set);
  return found;
}

// Windows weight of a fontconfig weight, kept on the same side of 500 as
// fontconfig's own medium so the bold test agrees with fontconfig's.
int WindowsWeightFromFontconfig(double fcWeight) {
  int w;
  {
    std::lock_guard<std::shared_mutex> lock(FontconfigMutex());
    w = int(FcWeightToOpenTypeDouble(fcWeight) + 0.5);
  }
  if (w <= 0) w = 400;
  if (fcWeight > FC_WEIGHT_MEDIUM) w = std::max(w, 501);
  else w = std::min(w, 500);
  return w;
}

bool HoldsAllCharacters(FT_Face face) {
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (char c : kChars)
    if (ft::CharGlyphIndex(face, static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

struct Described {
  InstalledFace face;
  bool sfnt = false;
  std::string psFamily, psStyle;
};

// Describes one open face; empty when it is usable, else why it is left out.
std::string DescribeFace(FT_Face face, const FcFace& fc, Described& d) {
  std::string reason;
  if (FT_IS_SCALABLE(face)) {
    InstalledFace& f = d.face;
    const bool instance = IsNamedInstanceIndex(fc.index);
    f.file = fc.file;
    f.index = fc.index;
    f.format = fc.format;
    f.raster = false;
    f.italic = fc.slant > FC_SLANT_ROMAN;
    d.sfnt = FT_IS_SFNT(face);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool hasOs2 = os2 && os2->version != 0xFFFFu;
    // A named instance shares the default's OS/2 table: its weight is its
    // position on the weight axis.
    int weight = instance ? InstanceWeight(face) : hasOs2 ? os2->usWeightClass : 0;
    if (weight >= 1 && weight <= 9) weight *= 100;  // an old convention of a few fonts
    f.weight = (weight > 0 && weight <= 1000) ? weight : WindowsWeightFromFontconfig(fc.weight);
    if (hasOs2) {
      std::string v(reinterpret_cast<const char*>(os2->achVendID), 4);
      for (char& c : v)
        if (c == '\0') c = ' ';
      f.vendorId = v;
    }
    if (d.sfnt) {
      f.family = instance ? NamedInstanceFamily(face) : ft::SfntName(face, 1);
      f.manufacturer = ft::SfntName(face, 8);
      f.copyright = ft::SfntName(face, 0);
      f.origin.family = ft::SfntName(face, 16);  // the typographic family, when the font has one
      f.origin.licence = FontLicence(ft::SfntName(face, 13), ft::SfntName(face, 14), f.copyright);
    } else {
      PS_FontInfoRec info;
      if (FT_Get_PS_Font_Info(face, &info) == 0 && info.notice) f.copyright = info.notice;
      f.origin.licence = FontLicence({}, {}, f.copyright);
    }
    // A name table that gives no usable family falls back to FreeType's.
    if (IsGarbageName(f.family)) f.family = face->family_name ? face->family_name : "";
    d.psFamily = face->family_name ? face->family_name : "";
    d.psStyle = face->style_name ? face->style_name : "";
    ft::SelectTextCharmap(face);
    f.hasAllCharacters = HoldsAllCharacters(face);
    if (IsGarbageName(f.family)) reason = "the font gives no readable family name";
    else if (f.hasAllCharacters) reason = UnreadableOutlineReason(face);
  } else {
    reason = "it holds bitmaps only";
  }
  return reason;
}

std::string Describe(FT_Library lib, const FcFace& fc, Described& d) {
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fc.file.c_str(), fc.index, &face) != 0 || !face)
    return "FreeType cannot read face " + std::to_string(fc.index);
  std::string reason = DescribeFace(face, fc, d);
  FT_Done_Face(face);
  return reason;
}

// One file's usable faces, and what of it was left out: the file or faces
// fontconfig finds no outline face in (unreadable) and the faces that cannot
// be used (rejected), each in face order.
struct DescribedFile {
  std::vector<Described> faces;
  std::vector<SkippedFontFile> unreadable, rejected;
};

// As QueryFontFile finds the face of a file of one face, from the face
// FreeType has open; none when fontconfig gives none or it is no outline.
std::optional<FcFace> QueryOpenFace(FT_Face face, const std::string& file, std::vector<SkippedFontFile>& unreadable) {
  std::shared_lock<std::shared_mutex> lock(FontconfigMutex());
  FcPattern* p = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr);
  if (!p) {
    unreadable.push_back({file, 0, UnreadableFileReason(file)});
    return std::nullopt;
  }
  std::optional<FcFace> found;
  int index = 0;
  FcPatternGetInteger(p, FC_INDEX, 0, &index);
  FcBool scalable = FcFalse, outline = FcFalse;
  FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
  FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
  if (IsWholeVariableFont(p)) {
    // Not for a file of one face without axes; as QueryFontFile, left out.
  } else if (scalable && outline) {
    found.emplace();
    found->file = file;
    found->index = index;
    ReadFaceStyle(p, *found);
  } else {
    unreadable.push_back({file, index, "it holds bitmaps only"});
  }
  FcPatternDestroy(p);
  return found;
}

// A file of one face that is no variable font is opened once, fontconfig
// reading the face FreeType opened (opening a compressed font is much of
// the cost); the faces of others are listed by fontconfig and opened one
// by one.
DescribedFile DescribeFile(FT_Library lib, const std::string& file) {
  DescribedFile out;
  const auto describe = [&](const FcFace& fc, const std::string& reason, Described& d) {
    if (reason.empty()) out.faces.push_back(std::move(d));
    else out.rejected.push_back({fc.file, fc.index, reason});
  };
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0 && face) {
    const bool single = face->num_faces == 1 && !FT_HAS_MULTIPLE_MASTERS(face);
    if (single) {
      if (const std::optional<FcFace> fc = QueryOpenFace(face, file, out.unreadable)) {
        Described d;
        describe(*fc, DescribeFace(face, *fc, d), d);
      }
    }
    FT_Done_Face(face);
    if (single) return out;
  }
  for (const FcFace& fc : QueryFontFile(file, &out.unreadable)) {
    Described d;
    describe(fc, Describe(lib, fc, d), d);
  }
  return out;
}

// The files described on `threads` threads (0: one per core, at most 16),
// each with a FreeType library of its own; the faces come back in file
// order, whatever the thread count. What is left out goes to skipped: the
// unreadable files and faces first, then the faces that cannot be used.
std::vector<Described> DescribeFiles(const std::vector<std::string>& files, int threads,
                                     std::vector<SkippedFontFile>* skipped) {
  std::vector<DescribedFile> done(files.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&](int) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    for (std::size_t i; (i = next++) < files.size();) {
      if (lib) done[i] = DescribeFile(lib, files[i]);
      else done[i].unreadable.push_back({files[i], 0, "FreeType cannot be started"});
    }
    if (lib) FT_Done_FreeType(lib);
  };
  if (threads <= 0) threads = std::min(UsableCores(), 16);
  if (std::size_t(threads) > files.size()) threads = static_cast<int>(std::max<std::size_t>(files.size(), 1));
  if (threads == 1) {
    work(0);
  } else {
    TWorkerPool pool(threads);
    pool.Run(work);
  }
  std::vector<Described> described;
  std::vector<SkippedFontFile> rejected;
  for (DescribedFile& f : done) {
    std::move(f.faces.begin(), f.faces.end(), std::back_inserter(described));
    if (!skipped) continue;
    skipped->insert(skipped->end(), f.unreadable.begin(), f.unreadable.end());
    rejected.insert(rejected.end(), f.rejected.begin(), f.rejected.end());
  }
  if (skipped) skipped->insert(skipped->end(), rejected.begin(), rejected.end());
  return described;
}

}  // namespace

std::shared_mutex& FontconfigMutex() {
  static std::shared_mutex m;
  return m;
}

std::string StyleWeightWords(const std::string& styleName) {
  std::string out;
  std::string token;
  auto flush = [&] {
    if (!IsPlainToken(token)) {
      if (!out.empty()) out += ' ';
      out += token;
    }
    token.clear();
  };
  for (char c : styleName) {
    if (c == ' ' || c == '-' || c == '_') flush();
    else token += c;
  }
  flush();
  return out;
}

std::vector<std::string> LegacyNonSfntFamilies(const std::vector<NonSfntFaceName>& faces) {
  std::map<std::tuple<std::string, std::string, bool, bool>, int> slotCount;
  for (const NonSfntFaceName& f : faces) ++slotCount[{f.group, f.family, f.bold, f.italic}];
  std::vector<std::string> out;
  out.reserve(faces.size());
  for (const NonSfntFaceName& f : faces) {
    std::string name = f.family;
    const std::string words = StyleWeightWords(f.style);
    const bool shared = slotCount[{f.group, f.family, f.bold, f.italic}] > 1;
    const bool alreadyNamed =
        name.size() > words.size() && name.compare(name.size() - words.size(), words.size(), words) == 0 &&
        name[name.size() - words.size() - 1] == ' ';
    if (shared && !words.empty() && !alreadyNamed) name += ' ' + words;
    out.push_back(std::move(name));
  }
  return out;
}

namespace {

// Describes fontconfig's listed faces on one thread per core (at most 16),
// each with a FreeType library of its own: opening every face is most of
// the time an enumeration takes. The usable faces come back in list order,
// whatever the thread count.
std::vector<Described> DescribeListed(const std::vector<FcFace>& listed) {
  std::vector<std::optional<Described>> done(listed.size());
  std::atomic<std::size_t> next{0};
  TWorkerPool pool(std::min(UsableCores(), 16));
  pool.Run([&](int) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return;  // its faces are left out, as unreadable ones are
    for (std::size_t i; (i = next++) < listed.size();) {
      Described d;
      if (Describe(lib, listed[i], d).empty()) done[i] = std::move(d);
    }
    FT_Done_FreeType(lib);
  });
  std::vector<Described> described;
  for (std::optional<Described>& d : done)
    if (d) described.push_back(std::move(*d));
  return described;
}

// The described faces with the legacy family names of faces without a name
// table, in enumeration order.
std::vector<InstalledFace> FinishFaces(std::vector<Described> described) {
  std::vector<NonSfntFaceName> names;
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < described.size(); ++i) {
    const Described& d = described[i];
    if (d.sfnt) continue;
    NonSfntFaceName n;
    n.group = std::filesystem::path(d.face.file).parent_path().string() + '\n' + d.face.format;
    n.family = d.psFamily.empty() ? d.face.family : d.psFamily;
    n.style = d.psStyle;
    n.bold = IsBoldWeight(d.face.weight);
    n.italic = d.face.italic;
    names.push_back(std::move(n));
    which.push_back(i);
  }
  const std::vector<std::string> legacy = LegacyNonSfntFamilies(names);
  for (std::size_t k = 0; k < which.size(); ++k) described[which[k]].face.family = legacy[k];

  std::vector<InstalledFace> faces;
  faces.reserve(described.size());
  for (Described& d : described) faces.push_back(std::move(d.face));
  FindFaceOrigins(faces);
  SortFacesForEnumeration(faces);
  return faces;
}

}  // namespace

std::vector<InstalledFace> EnumerateInstalledFaces() { return FinishFaces(DescribeListed(ListFontconfigFaces())); }

std::vector<InstalledFace> DescribeFontFiles(const std::vector<std::string>& files, int threads) {
  return FinishFaces(DescribeFiles(files, threads, nullptr));
}

std::vector<InstalledFace> DescribeFontFiles(const std::vector<std::string>& files,
                                             std::vector<SkippedFontFile>& skipped, int threads) {
  return FinishFaces(DescribeFiles(files, threads, &skipped));
}

const std::vector<InstalledFace>& InstalledFaces() {
  static const std::vector<InstalledFace> faces = EnumerateInstalledFaces();
  return faces;
}

std::vector<std::string> InstalledFontListLines(bool trueTypeOnly) {
  return BuildFontList(InstalledFaces(), trueTypeOnly);
}

}  // namespace zor
