// VST 2.4 program and bank records, as stored in presets and in the VST3
// state of a plug-in that replaces its VST2 form. All fields are big-endian
// in a stored record. JUCE includes this file inside its own namespace.
#pragma once

struct fxProgram
{
    int chunkMagic;     // 'CcnK'
    int byteSize;       // size of the record after these two fields
    int fxMagic;        // 'FxCk' (parameters) or 'FPCh' (opaque chunk)
    int version;
    int fxID;           // the plug-in's unique id
    int fxVersion;      // the plug-in's version
    int numParams;
    char prgName[28];

    union
    {
        float params[1];

        struct
        {
            int size;
            char chunk[1];
        } data;
    } content;
};

struct fxBank
{
    int chunkMagic;     // 'CcnK'
    int byteSize;       // size of the record after these two fields
    int fxMagic;        // 'FxBk' (programs) or 'FBCh' (opaque chunk)
    int version;
    int fxID;           // the plug-in's unique id
    int fxVersion;      // the plug-in's version
    int numPrograms;
    char future[128];

    union
    {
        fxProgram programs[1];

        struct
        {
            int size;
            char chunk[1];
        } data;
    } content;
};

static_assert (sizeof (int) == 4, "stored records use 32-bit fields");
#ifdef offsetof
static_assert (offsetof (fxBank, content) == 156, "the bank chunk starts at byte 160");
#endif
