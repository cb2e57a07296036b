/*
 * Maps a menu command's four-character code to the element name and variant it creates, using one
 * constant table and a linear search.
 */
#include "app/CreateMenuCommands.h"

namespace {

// Codes must stay unique, since the search stops at the first match. The water, cloud and ground
// planes have two rows each under one name, told apart by the variant alone: "cwpl" gives "water
// plane" with 0, "cwsl" the same name with 1.
const CreateMenuCommand kCommands[] = {
    {MakeFourCC("cwpl"), "water plane", 0},
    {MakeFourCC("cwsl"), "water plane", 1},
    {MakeFourCC("ccpl"), "cloud plane", 0},
    {MakeFourCC("ccsl"), "cloud plane", 1},
    {MakeFourCC("cgpl"), "ground plane", 0},
    {MakeFourCC("cgsl"), "ground plane", 1},
    {MakeFourCC("cter"), "terrain", 0},
    {MakeFourCC("cstn"), "stone", 0},
    {MakeFourCC("csym"), "sym lattice", 0},
    {MakeFourCC("csph"), "sphere", 0},
    {MakeFourCC("celp"), "ellipsoid", 0},
    {MakeFourCC("cssp"), "squashed sphere", 0},
    {MakeFourCC("ctor"), "torus", 0},
    {MakeFourCC("ctub"), "tuboid", 0},
    {MakeFourCC("ccyl"), "cylinder", 0},
    {MakeFourCC("cscy"), "squashed cylinder", 0},
    {MakeFourCC("cstc"), "stretched cylinder", 0},
    {MakeFourCC("ccub"), "cube", 0},
    {MakeFourCC("cbrk"), "brickoid", 0},
    {MakeFourCC("csth"), "stretched cube", 0},
    {MakeFourCC("cpyr"), "pyramid", 0},
    {MakeFourCC("csqp"), "squashed pyramid", 0},
    {MakeFourCC("cstp"), "stretched pyramid", 0},
    {MakeFourCC("ccon"), "cone", 0},
    {MakeFourCC("cstk"), "stretched cone", 0},
    {MakeFourCC("csqc"), "squashed cone", 0},
    {MakeFourCC("chdk"), "2d Hdisk", 0},
    {MakeFourCC("cvdk"), "2d Vdisk", 0},
    {MakeFourCC("chfc"), "2d Hface", 0},
    {MakeFourCC("cvfc"), "2d Vface", 0},
    {MakeFourCC("crlt"), "radial light", 0},
    {MakeFourCC("cspt"), "spotlight", 0},
    {MakeFourCC("csqs"), "square spotlight", 0},
    {MakeFourCC("cpll"), "parallel light", 0},
};

}  // namespace

// The result points into the static table, so it stays valid for the whole run and the caller must
// not free it.
const CreateMenuCommand* FindCreateMenuCommand(FourCC code) {
  for (const CreateMenuCommand& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}
