// Describes a map in a few lines of C++ and writes it as a compiled map file.
//
//   Map map;
//   const Type name = map.TextItem("Name");
//   const Type price = map.NumberItem("Price");
//   const Type order = map.Delimited("Order", ",", {name, Optional(price)}).Terminator("\n");
//   const Type orders = map.Sequence("Orders", {Many(order)});
//   const Type total = map.NumberItem("Total").Places(2);
//
//   const Card in = map.Input("In", orders);
//   map.Output("Out", total, Sum(in[order][price]));
//   const std::string file = map.Bytes();
//
// A description that cannot be written throws std::logic_error.
#pragma once

#include "mapbuilder/functions.h"
#include "mapbuilder/map.h"
