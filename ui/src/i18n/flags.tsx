// Small flags for the language picker: a 512 x 336 field with rounded corners, drawn 1em square.
import { useId, type ReactNode } from 'react';

const width = 512;
const height = 336;

function Flag({ label, children }: { label: string; children: ReactNode }) {
  const clipId = useId();
  return (
    <svg width="1em" height="1em" viewBox={`0 0 ${width} ${height}`} role="img" aria-label={label}>
      <clipPath id={clipId}>
        <rect width={width} height={height} rx={8.8} />
      </clipPath>
      <g clipPath={`url(#${clipId})`}>{children}</g>
    </svg>
  );
}

function HorizontalBands({ label, colors }: { label: string; colors: [string, string, string] }) {
  return (
    <Flag label={label}>
      {colors.map((color, index) => (
        <rect key={color} y={(index * height) / 3} width={width} height={height / 3} fill={color} />
      ))}
    </Flag>
  );
}

function VerticalBands({ label, colors }: { label: string; colors: [string, string, string] }) {
  return (
    <Flag label={label}>
      {colors.map((color, index) => (
        <rect key={color} x={(index * width) / 3} width={width / 3} height={height} fill={color} />
      ))}
    </Flag>
  );
}

export const GermanyFlag = () => <HorizontalBands label="Germany" colors={['#464655', '#FF4B55', '#FFE15A']} />;
export const FranceFlag = () => <VerticalBands label="France" colors={['#41479B', '#F5F5F5', '#FF4B55']} />;
export const ItalyFlag = () => <VerticalBands label="Italy" colors={['#73AF00', '#F5F5F5', '#FF4B55']} />;

export function UnitedKingdomFlag() {
  const diagonals = `M0 0L${width} ${height}M${width} 0L0 ${height}`;
  const upright = `M${width / 2} 0V${height}M0 ${height / 2}H${width}`;
  return (
    <Flag label="United Kingdom">
      <rect width={width} height={height} fill="#41479B" />
      <path d={diagonals} stroke="#F5F5F5" strokeWidth={height / 5} />
      <path d={diagonals} stroke="#FF4B55" strokeWidth={height / 15} />
      <path d={upright} stroke="#F5F5F5" strokeWidth={height / 3} />
      <path d={upright} stroke="#FF4B55" strokeWidth={height / 5} />
    </Flag>
  );
}
