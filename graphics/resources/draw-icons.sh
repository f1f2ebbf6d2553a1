#!/bin/sh
# Draws the chart icons with ImageMagick, on a canvas of 128 x 128 that is then reduced.
# White cuts a hole.
set -e
cd "$(dirname "$0")/icons/32x32"

blue='#2f7fd1' orange='#f08c2b' green='#45a852' red='#d9463e' grey='#6b7480'
axes="fill '$grey' rectangle 8,8 15,119 rectangle 8,112 119,119"

icon() {
    name=$1
    shift
    convert -size 128x128 xc:none -draw "$*" -transparent white -resize 32x32 -strip "PNG32:chart_$name.png"
}

# A slice of the circle of radius 56 around the centre, clockwise from $2 to $3.
slice() {
    echo "fill '$1' path 'M 64,64 L $2 A 56,56 0 0,1 $3 Z'"
}

icon line "$axes fill none stroke '$blue' stroke-width 8 stroke-linejoin round" \
    "polyline 22,94 42,84 58,22 74,86 92,62 118,92"
icon area "fill '$orange' polygon 16,112 16,62 46,22 76,52 118,14 118,112" \
    "fill '$blue' polygon 16,112 16,92 48,66 80,86 118,58 118,112 $axes"
icon gantt "$axes fill '$blue' rectangle 24,16 67,39 fill '$orange' rectangle 48,48 99,71" \
    "fill '$green' rectangle 80,80 119,103"
icon bar "$axes fill '$blue' rectangle 16,16 87,39 fill '$orange' rectangle 16,48 119,71" \
    "fill '$green' rectangle 16,80 63,103"
icon column "$axes fill '$blue' rectangle 24,56 47,111 fill '$orange' rectangle 56,16 79,111" \
    "fill '$green' rectangle 88,40 111,111"
icon dot "$axes fill '$blue' circle 34,90 42,90 circle 54,60 62,60 circle 78,72 86,72" \
    "fill '$orange' circle 72,34 80,34 circle 104,48 112,48 circle 108,18 116,18"
icon bubble "$axes fill '$blue' circle 44,82 64,82 fill '$orange' circle 88,38 116,38" \
    "fill '$green' circle 98,90 111,90"
pie="$(slice "$blue" 64,8 92,112) $(slice "$orange" 92,112 8,64) $(slice "$green" 8,64 64,8)"
icon pie "$pie"
icon pie2 "translate -5,5 $(slice "$blue" 120,64 36,112) $(slice "$green" 36,112 64,8)" \
    "translate 11,-11 $(slice "$red" 64,8 120,64)"
icon donut "$pie fill white circle 64,64 92,64"
icon radar "fill none stroke '$grey' stroke-width 5 polygon 64,8 122,50 100,118 28,118 6,50" \
    "path 'M 64,8 L 64,68 L 122,50 M 100,118 L 64,68 L 28,118 M 6,50 L 64,68'" \
    "fill '${blue}a0' stroke '$blue' polygon 64,24 94,58 90,104 46,92 22,55"
