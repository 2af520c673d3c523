// pixread: decodes a picture through Pixread into PNG, PPM or PGM files.
//
//   pixread photo.jpg photo.png
//   pixread --info --all anim.gif frame.ppm        (frame-0.ppm, frame-1.ppm, ...)
//   pixread --device --preview 160x120 "\My Documents\photo.jpg" preview.png
#include <cstdio>
#include <string>

#include "foundation/module_object.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/module.h"
#include "handset/text.h"
#include "imagedecode/pixread.h"
#include "tools/pixread/host_file_source.h"
#include "tools/pixread/options.h"
#include "tools/pixread/picture_files.h"

namespace {

using pixread_tool::Options;
using pixread_tool::Raster;

// The picture's W pixels of each row (never the padding): blue, green, red
// turned into red, green, blue; 1-byte pictures through their palette or as
// their indices.
Raster RasterOf(const CImgData &image, bool indices, bool mask)
{
    Raster raster{image.m_size.cx, image.m_size.cy, 0, {}};
    // mask selects the alpha plane, which has its own row length and one byte per pixel whatever
    // the picture has.
    const BYTE *bits = mask ? image.m_maskBits : image.m_bits;
    if (!bits)
        return Raster{};
    const int bytesPerPixel = mask ? 1 : image.m_bytesPerPixel;
    // The distance from one row to the next, which may include padding. The inner loop stops at
    // the width, so the padding does not reach the raster.
    const int rowBytes = mask ? image.MaskRowBytes() : image.RowBytes();
    // A 1-byte picture without a palette keeps its bytes as grey samples, the same path that
    // --indices and the alpha plane take.
    const bool throughPalette = bytesPerPixel == 1 && !mask && !indices && image.m_palette;
    // Three channels for colour pixels and for palette colours, one for everything else.
    raster.channels = bytesPerPixel == 3 || throughPalette ? 3 : 1;
    for (int y = 0; y < raster.height; ++y) {
        const BYTE *row = bits + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < raster.width; ++x) {
            if (bytesPerPixel == 3) {
                // The bytes 10 20 30 stand for blue, green and red, and go out as 30 20 10.
                raster.pixels.insert(raster.pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            } else if (throughPalette) {
                const PALETTEENTRY &entry = image.m_palette->entries[row[x]];
                raster.pixels.insert(raster.pixels.end(), {entry.peRed, entry.peGreen, entry.peBlue});
            } else {
                raster.pixels.push_back(row[x]);
            }
        }
    }
    return raster;
}

// Writes one layer and, if alphaPath is not empty, its alpha plane. The result tells whether the
// run may still end with status 0, not whether a file was written. The picture goes first, so it
// can be on disk even when the alpha plane fails.
bool Write(const Options &options, const CImgData &image, const std::string &path, const std::string &alphaPath)
{
    std::string error;
    // A layer without bits is reported but counts as no failure, so --all goes on to the layers
    // after it.
    if (!image.m_bits) {
        std::fprintf(stderr, "pixread: %s: the layer was not decoded (empty or outside the crop); not written\n",
                     path.c_str());
        return true;
    }
    if (!pixread_tool::WritePicture(path, RasterOf(image, options.indices, false), &error)) {
        std::fprintf(stderr, "pixread: %s\n", error.c_str());
        return false;
    }
    if (alphaPath.empty())
        return true;
    // A missing alpha plane is a failure, because the user asked for that file by name.
    if (!image.m_maskBits) {
        std::fprintf(stderr, "pixread: the picture has no alpha plane; %s not written\n", alphaPath.c_str());
        return false;
    }
    // Indices are passed as false, since they have no meaning for the alpha plane.
    if (!pixread_tool::WritePicture(alphaPath, RasterOf(image, false, true), &error)) {
        std::fprintf(stderr, "pixread: %s\n", error.c_str());
        return false;
    }
    return true;
}

void PrintInfo(const IMGINFO &info)
{
    std::printf("format=%d\nwidth=%d\nheight=%d\nbackground=%d\nbitsPerPixel=%d\nlayerCount=%d\nflags=%d\n"
                "xResolution=%d\nyResolution=%d\ngreyscale=%d\npaletteCount=%d\n",
                info.format, info.size.cx, info.size.cy, info.background, info.bitsPerPixel, info.layerCount,
                info.flags, info.xResolution, info.yResolution, info.greyscale, info.palette.count);
}

// One line for each layer, with the index counted from 0 as --layer takes it.
void PrintLayer(int index, const IMGLAYER &layer)
{
    std::printf("layer %d: interlaced=%d userInput=%d delay=%d disposal=%d left=%d top=%d right=%d bottom=%d "
                "transparent=%d bytesPerPixel=%d alpha=%d\n",
                index, layer.interlaced, layer.userInput, layer.delay, layer.disposal, layer.layerRect.left,
                layer.layerRect.top, layer.layerRect.right, layer.layerRect.bottom, layer.transparent,
                layer.bytesPerPixel, layer.alpha);
}

// body(source) over a file source of the device path, deleted on every way out.
template <class Body>
void WithDeviceSource(const WCHAR *path, Body body)
{
    CDataSource2 *file = nullptr;
    CDecoderBase2::CreateFileDataSource(path, &file);
    YX_TRY {
        body(file);
    } YX_CATCH(e) {
        // The error leaves this function from here, so the delete after the block is not reached
        // on this path and the source has to be freed first.
        delete file;
        ThrowException(nullptr);
    } YX_END_TRY
    delete file;
}

// The decode itself; errors are raised to the caller's TRY.
int Decode(const Options &options, pixread_tool::HostFileSource *source, const std::u16string &devicePath)
{
    // A source means a host file; a null source means that the decoder gets the device path, or a
    // source made from it by WithDeviceSource. Each operation below therefore has two forms.
    CImgDecoder2 decoder;
    const WCHAR *path = devicePath.c_str();
    // The JPEG decoder starts where the source stands: each operation
    // begins at the start of the file.
    auto rewind = [&] {
        // With a device path there is nothing to rewind.
        if (source)
            source->Seek(0, 0);
    };
    if (options.info) {
        IMGINFO info;
        rewind();
        if (source)
            decoder.GetImageInfo(source, &info);
        else
            decoder.GetImageInfo(path, &info);
        PrintInfo(info);
        for (int i = 0; i < info.layerCount; ++i) {
            IMGLAYER layer;
            layer.bytesPerPixel = 0;
            layer.extraPixels = 0;
            // The call before this one has moved the source, so each layer needs its own return to
            // the start.
            rewind();
            // Layer information has no path form.
            if (source)
                decoder.GetImageLayerInfo(source, &layer, i);
            else
                WithDeviceSource(path, [&](CDataSource2 *file) { decoder.GetImageLayerInfo(file, &layer, i); });
            PrintLayer(i, layer);
        }
    }
    // ParseOptions allows an empty OUTPUT only with --info, so the work is done by now.
    if (options.output.empty())
        return 0;

    if (options.preview) {
        CImgData image;
        const CSize size(options.preview->width, options.preview->height);
        rewind();
        if (source)
            decoder.LoadPreview(source, &image, size);
        else
            decoder.LoadPreview(path, &image, size);
        // The preview is a single image held in a local, so it returns here without the layer
        // array and its cleanup.
        return Write(options, image, options.output, options.alpha) ? 0 : 1;
    }

    CImgInfo info;
    CImgLayer **layers = nullptr;
    // The zeros only fill the objects when an option is absent; LoadImages is then given a null
    // pointer in their place.
    CSize size(options.size ? options.size->width : 0, options.size ? options.size->height : 0);
    CRect crop(options.crop ? options.crop->left : 0, options.crop ? options.crop->top : 0,
               options.crop ? options.crop->right : 0, options.crop ? options.crop->bottom : 0);
    rewind();
    // Four cases: percent or size and crop, each for a host file or a device path. The percent
    // calls pass no size or crop, and ParseOptions has refused that combination, so nothing the
    // user gave is dropped.
    if (options.percent && source)
        decoder.LoadImages(source, &info, &layers, *options.percent);
    else if (options.percent)   // the percent form has no path form
        WithDeviceSource(path, [&](CDataSource2 *file) { decoder.LoadImages(file, &info, &layers, *options.percent); });
    else if (source)
        decoder.LoadImages(source, &info, &layers, options.size ? &size : nullptr, options.crop ? &crop : nullptr);
    else
        decoder.LoadImages(path, &info, &layers, options.size ? &size : nullptr, options.crop ? &crop : nullptr);
    const int count = info.m_layerCount;
    // Failures below set status instead of returning, so that the layers are still deleted at the
    // end.
    int status = 0;
    if (options.all) {
        // The first layer that cannot be written ends the loop; files already written stay.
        for (int i = 0; i < count && status == 0; ++i) {
            // The alpha file takes the same number as its layer: for i = 2, out.png and a.png
            // become out-2.png and a-2.png. An empty name stays empty, so that no plane is
            // written.
            const std::string alpha = options.alpha.empty() ? "" : pixread_tool::NumberedPath(options.alpha, i);
            if (!Write(options, layers[i]->m_image, pixread_tool::NumberedPath(options.output, i), alpha))
                status = 1;
        }
    } else if (options.layer >= count) {
        // Layers count from 0, so an image with 3 layers has 0 to 2 and --layer 3 ends here.
        std::fprintf(stderr, "pixread: the image has %d layer(s); there is no layer %d\n", count, options.layer);
        status = 1;
    } else if (!Write(options, layers[options.layer]->m_image, options.output, options.alpha)) {
        status = 1;
    }
    // The caller owns what the library made: the array and every layer.
    for (int i = 0; i < count; ++i)
        delete layers[i];
    // The array of pointers goes after the layers it points to.
    delete[] layers;
    return status;
}

} // namespace

// Splits and checks the command line, opens the input and runs Decode inside a TRY. Bad usage ends
// with 2, an input that cannot be read or a failed decode with 1, and --help with 0.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    ModuleInit(instance, instance, 0);
    Options options;
    std::string error;
    if (!pixread_tool::ParseOptions(pixread_tool::SplitCommandLine(handset::text::ToUtf8(commandLine)), &options,
                                    &error)) {
        if (error.empty()) {
            std::fputs(pixread_tool::Usage(), stdout);
            return 0;
        }
        std::fprintf(stderr, "pixread: %s\n%s", error.c_str(), pixread_tool::Usage());
        return 2;
    }
    // Both names are checked before the input is opened, so a wrong extension is reported without
    // a decode.
    for (const std::string *path : {&options.output, &options.alpha}) {
        if (!path->empty() && !pixread_tool::KnownExtension(*path)) {
            std::fprintf(stderr, "pixread: %s: OUTPUT must end in .png, .ppm, .pgm or .pnm\n", path->c_str());
            return 2;
        }
    }
    pixread_tool::HostFileSource file;
    std::u16string devicePath;
    // A device path is not opened here, so a missing file shows up as an error raised in Decode; a
    // host file that does not open is reported at once.
    if (options.device) {
        devicePath = handset::text::ToUtf16(options.input);
    } else if (!file.Open(options.input)) {
        std::fprintf(stderr, "pixread: cannot read %s\n", options.input.c_str());
        return 1;
    }

    int status = 0;
    YX_TRY {
        status = Decode(options, options.device ? nullptr : &file, devicePath);
    } YX_CATCH(e) {
        // The numbers are printed first and in any case, since the error may have no text; the
        // text follows on its own line when there is one.
        std::fprintf(stderr, "error %u %u:%u:%u:%u\n", e->GetMessageId(), e->code1, e->code2, e->code3, e->GetCode4());
        WCHAR text[CYxException::kTextChars];
        if (e->GetErrorMessage(text, CYxException::kTextChars) && text[0])
            std::fprintf(stderr, "%s\n", handset::text::ToUtf8(text).c_str());
        // The assignment from Decode did not take place when an error was raised, so status still
        // holds 0 until here.
        status = 1;
    } YX_END_TRY
    std::fflush(stdout);
    return status;
}
